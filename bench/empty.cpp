// The yardstick for start-up: a C++ program that does nothing, built and linked
// with the same options as quorvel.
int main() {
  return 0;
}
