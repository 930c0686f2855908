{ The largest element kept in a variable across a loop, and used in
  arithmetic there and after it. The numbers have three digits, so that
  arrays of a text kind, whose elements compare as texts, give the same. }
function Work(n, rounds: Integer): Integer;
var t: Variant; i, j, round, total, s: Integer; best: Variant;
begin
  t := VarArrayCreate([0, n - 1], 12);
  for i := 0 to n - 1 do
    t[i] := 100 + (i * 7919) mod 900;
  total := 0;
  for round := 1 to rounds do
  begin
    best := t[round mod n];
    s := 0;
    for j := 0 to n - 1 do
    begin
      if t[j] > best then best := t[j];
      s := s + best - t[j];
    end;
    total := total + best * 2 - round + s mod 1000;
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(4000, 8)));
end.
