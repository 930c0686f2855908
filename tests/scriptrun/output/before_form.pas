// Prints a line, then waits for the user in a modal form.
uses WaitUnit;
var f;
begin
  WriteLn('before the form');
  f := TWaitForm.Create(nil);
  f.ShowModal;
end.
