// Compiles the libraries' precompiled headers; the libraries reuse them.
