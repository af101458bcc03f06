// A library in the place of the application that lacks its entry point, for the runner's tests.

extern "C" int ostrelSomethingElse()
{
    return 1;
}
