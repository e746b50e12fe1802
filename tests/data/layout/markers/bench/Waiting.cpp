// A stand-in left waiting.
int f()
{
    // pending: the real call comes later.
    return 0;
}
