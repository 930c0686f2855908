{ A run-length coder: a text of runs coded as counts and characters, then
  decoded and checked against the original. }
function Work(rounds: Integer): Integer;
var s, code, back: string; i, j, run, n, round, checks: Integer; c: string;
begin
  checks := 0;
  for round := 1 to rounds do
  begin
    s := '';
    for i := 1 to 2000 do
      s := s + Chr(65 + (i * (round mod 20 + 1) div 7) mod 5);
    code := '';
    i := 1;
    n := Length(s);
    while i <= n do
    begin
      c := s[i];
      run := 1;
      while (i + run <= n) and (s[i + run] = c) do
        run := run + 1;
      code := code + IntToStr(run) + c;
      i := i + run;
    end;
    back := '';
    run := 0;
    for j := 1 to Length(code) do
    begin
      c := code[j];
      if (c >= '0') and (c <= '9') then
        run := run * 10 + Ord(c[1]) - 48
      else
      begin
        for i := 1 to run do
          back := back + c;
        run := 0;
      end;
    end;
    if back = s then checks := checks + Length(code);
  end;
  Result := checks;
end;

begin
  WriteLn(IntToStr(Work(4)));
end.
