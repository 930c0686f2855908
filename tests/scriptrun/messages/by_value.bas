USES ByValueUnit
DIM f
f = TByValueForm.Create(Nothing)
WriteLn("made")
