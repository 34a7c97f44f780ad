#pragma once
// What the application gets from its list windows: their classes, registered by
// class ID, the report window as the application's report viewer, and the comparison
// window as its opener of comparisons.

class UListWindows {
public:
    static void RegisterClasses();
};
