#include "client/ui/CTavrin_ClientApp.h"

CTavrin_ClientApp theApp;
