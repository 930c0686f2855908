begin
  WriteLn('started');
end.
