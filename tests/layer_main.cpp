// A program made of one layer whole and the layers its links allow, and nothing else: a call
// from the layer into any other is a symbol the link cannot find.
int main() { return 0; }
