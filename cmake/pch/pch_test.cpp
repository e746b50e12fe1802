// Compiles the test programs' precompiled headers; the test programs reuse them.
int main()
{
    return 0;
}
