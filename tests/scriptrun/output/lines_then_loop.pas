// Prints LINES lines, says it has by a file ("printed", in the folder it
// runs in), then runs until it is stopped.
const LINES = 30000;
var F: TextFile; i: Integer;
begin
  for i := 1 to LINES do
    WriteLn('line ' + IntToStr(i));
  AssignFile(F, 'printed');
  Rewrite(F);
  CloseFile(F);
  i := 0;
  while True do
    i := i + 1;
end.
