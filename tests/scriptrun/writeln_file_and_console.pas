// WriteLn with one argument prints; with a text file first it writes the file.
var F: TextFile; s: String;
begin
  AssignFile(F, 'scriptrun_writeln.txt');
  Rewrite(F);
  WriteLn(F, 'first line');
  WriteLn(F, 42);
  CloseFile(F);
  Reset(F);
  s := ReadLn(F);
  WriteLn(s);
  s := ReadLn(F);
  WriteLn(s);
  CloseFile(F);
  WriteLn(12 or 3);
end.
