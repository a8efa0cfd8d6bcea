// The client as it ships, fetching from the tests' content server instead of the demo's.
#include <QApplication>

#include "client/core/ContentServer.h"
#include "client/ui/CTavrin_ClientApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ContentServer::SetBaseAddress(ORBELLE_TEST_CONTENT_ADDRESS);
    return theApp.InitInstance() == 0 ? 0 : 1;
}
