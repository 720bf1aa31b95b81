// The company tool; filled in as the stand-in is built.
int main() { return 1; }
