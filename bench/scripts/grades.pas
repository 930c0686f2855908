{ Marks with halves kept in an array, counted against pass marks and moved
  up each round: in arrays of a text kind the elements hold decimals. }
function Work(n, rounds: Integer): Integer;
var t: Variant; i, j, round, passed, high: Integer;
begin
  t := VarArrayCreate([0, n - 1], 12);
  for i := 0 to n - 1 do
    t[i] := (i * 37) mod 80 + 10.5;
  passed := 0;
  high := 0;
  for round := 1 to rounds do
  begin
    for j := 0 to n - 1 do
    begin
      if t[j] > 60 then passed := passed + 1;
      if t[j] >= 85 then high := high + 1;
    end;
    for j := 0 to n - 1 do
      if t[j] > 88 then t[j] := t[j] - 75 else t[j] := t[j] + 2.5;
  end;
  Result := passed * 1000 + high;
end;

begin
  WriteLn(IntToStr(Work(5000, 4)));
end.
