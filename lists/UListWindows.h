#pragma once
// What the application gets from its list windows: their classes, registered by
// class ID, and the report window as the application's report viewer.

class UListWindows {
public:
    static void RegisterClasses();
};
