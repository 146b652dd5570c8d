#include <cstdio>

int main() {
  std::puts("velmo 0.1.0");
  return 0;
}
