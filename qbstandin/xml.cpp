// Filled in as the stand-in is built.
