{ The permutations of 0..8 in which no value keeps its place and no two
  neighbours differ by one, counted by backtracking with declared arrays
  of the values used (Booleans) and of the values placed. }
var used: array[12] of Boolean; p: array[12] of Integer; n, count: Integer;

procedure Place(pos: Integer);
var v, last: Integer;
begin
  if pos = n then
  begin
    count := count + 1;
    Exit;
  end;
  last := p[pos];
  for v := 0 to n - 1 do
    if not used[v] and (v <> pos) and (v - last <> 1) and (last - v <> 1) then
    begin
      used[v] := True;
      p[pos + 1] := v;
      Place(pos + 1);
      used[v] := False;
    end;
end;

function Work(rounds: Integer): Integer;
var i, round: Integer;
begin
  n := 9;
  count := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n do
    begin
      used[i] := False;
      p[i] := -10;
    end;
    Place(0);
  end;
  Result := count;
end;

begin
  WriteLn(IntToStr(Work(1)));
end.
