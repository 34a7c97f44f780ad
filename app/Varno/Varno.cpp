// Varno, the application's executable in its package (Varno.app/Contents/MacOS/Varno).

#include "app/VarnoMain.h"
#include "lists/UListWindows.h"

int main(int argc, char** argv)
{
    UListWindows::RegisterClasses();
    return VarnoMain(argc, argv);
}
