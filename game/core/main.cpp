// Furrowdale's entry point; hands control to the engine once the engine entry exists.
int main()
{
    return 0;
}
