#pragma once
// The database components' start-up: registers TZedaDatabase (and its login form) for stored form
// descriptions, and the registry provider that shows unixODBC's drivers and data sources where
// the component looks for them. Programs call it once before loading forms; calling it again
// does nothing.

void RegisterDatabaseComponents();
