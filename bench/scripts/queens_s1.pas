{ N-queens with global declared arrays of Booleans for the columns and
  diagonals, the solutions counted by a recursive function's results. }
var cols: array[16] of Boolean; d1, d2: array[32] of Boolean; n: Integer;

function Place(row: Integer): Integer;
var c: Integer;
begin
  if row = n then
  begin
    Result := 1;
    Exit;
  end;
  Result := 0;
  for c := 0 to n - 1 do
    if not (cols[c] or d1[row + c] or d2[row - c + n - 1]) then
    begin
      cols[c] := True;
      d1[row + c] := True;
      d2[row - c + n - 1] := True;
      Result := Result + Place(row + 1);
      cols[c] := False;
      d1[row + c] := False;
      d2[row - c + n - 1] := False;
    end;
end;

function Work(size, rounds: Integer): Integer;
var i, round, total: Integer;
begin
  n := size;
  total := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to 2 * n - 2 do
    begin
      d1[i] := False;
      d2[i] := False;
      if i < n then cols[i] := False;
    end;
    total := total + Place(0);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(10, 6)));
end.
