/*
 * Records whether one chosen address passes through the replaced global operator delete, with
 * malloc and free underneath so that both sides match.
 */
#include "deletion_watch.h"

#include <cstdlib>
#include <new>

namespace {
const void* watchedObject = nullptr;
bool watchedObjectDeleted = false;

void noteDeletion(void* pointer) {
  if (pointer && pointer == watchedObject) watchedObjectDeleted = true;
}
}  // namespace

void watchDeletionOf(const void* object) {
  watchedObject = object;
  watchedObjectDeleted = false;
}

bool watchedObjectWasDeleted() { return watchedObjectDeleted; }

void* operator new(std::size_t size) {
  // malloc(0) may return null, which would look like exhaustion, so zero bytes become one.
  if (void* pointer = std::malloc(size ? size : 1)) return pointer;
  throw std::bad_alloc();
}
void operator delete(void* pointer) noexcept {
  noteDeletion(pointer);
  std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  noteDeletion(pointer);
  std::free(pointer);
}
