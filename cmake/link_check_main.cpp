// The program each folder's link check builds: the folder's objects and those of the
// folders it uses must link on their own, with no symbol from a folder above.
int main() {
  return 0;
}
