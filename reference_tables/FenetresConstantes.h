#pragma once
// Plugs the reference-table panels into their manager, by window class name.
void enregistrerFenetresConstantes();
