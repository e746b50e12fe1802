// Nothing waits here: only the bench beside it carries a marker.
int g()
{
    return 1;
}
