#pragma once
// What the main window lends the data bus: the wait cursor and its title during fetches.
#include "KVADataBusOC.h"

#include <QMainWindow>

#include <functional>

// The title goes to the window as long as it exists; superTitle answers the application title
// that the data bus puts back after a fetch.
DataBusHooks dataBusWindowHooks(QMainWindow* window, std::function<QString()> superTitle);
