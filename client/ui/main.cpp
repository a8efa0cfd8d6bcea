/*
 * Makes the Qt application, then exits 0 only if theApp's InitInstance returns 0.
 */
#include <QApplication>

#include "client/ui/CTavrin_ClientApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    return theApp.InitInstance() == 0 ? 0 : 1;
}
