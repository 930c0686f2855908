{$CLASS TMakes}
// Each object's main block makes another object of the class, without end
// (the defining script's main block makes the first).
var Next;
begin
  WriteLn('made');
  Next := TMakes.Create;
end
