// Asks, then reads the answer from standard input as a text file.
var F: TextFile;
begin
  WriteLn('question');
  AssignFile(F, '/dev/stdin');
  Reset(F);
  WriteLn('answer: ' + ReadLn(F));
end.
