#pragma once

// Replaces the global operator new/delete of the test executable to notice when
// one watched object is deleted.
void watchDeletionOf(const void* object);
bool watchedObjectWasDeleted();
