{ The subsets of 24 weights that sum to a target with no two neighbours
  taken, counted by backtracking with a Variant array of the weights and
  one of Booleans for the ones taken (its first element a guard before
  the first weight). }
var w, taken: Variant; n, target, count: Integer;

procedure Search(start, sum: Integer);
var i: Integer;
begin
  if sum = target then
  begin
    count := count + 1;
    Exit;
  end;
  for i := start to n - 1 do
    if not taken[i] and (sum + w[i] <= target) then
    begin
      taken[i + 1] := True;
      Search(i + 1, sum + w[i]);
      taken[i + 1] := False;
    end;
end;

function Work(rounds: Integer): Integer;
var i, round: Integer;
begin
  n := 24;
  target := 60;
  w := VarArrayCreate([0, n - 1], 12);
  taken := VarArrayCreate([0, n], 12);
  for i := 0 to n - 1 do
    w[i] := (i * 7) mod 11 + 2;
  count := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n do
      taken[i] := False;
    Search(0, 0);
  end;
  Result := count;
end;

begin
  WriteLn(IntToStr(Work(4)));
end.
