#pragma once
// `bench_interaction --trace <scene>`: every frame's steering beside the truth.
#include <string>

int printTrace(const std::string& scene);
