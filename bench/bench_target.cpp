// The routine both calls reach: in a file of its own so neither call can be inlined into it.
extern "C" int bench_target(void* a, void* b, void* c, void* d) {
  *static_cast<char*>(a) = *static_cast<char*>(b);
  return c == d ? 1 : 0;
}
