#pragma once
// The default libraries of the script engine, registered once at start.

// Appends the default library classes to the process-wide library list, in
// their fixed order; a program calls it at start, before it creates its
// first scripter (scripters instantiate the libraries listed when they are
// created). Calls after the first do nothing.
void RegisterDefaultLibraries();
