#CLASS TMakes
' Each object's main block makes another object of the class, without end.
DIM NextOne
WriteLn("made")
NextOne = TMakes.Create
