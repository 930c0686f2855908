#pragma once
// An object of a class built without run-time type information, as the
// web view's engine makes them, gets a child and an event, and goes: each
// passes the program's event filters as any other object's event does.
void PassEventsOfAnObjectWithoutTypeInfo();
