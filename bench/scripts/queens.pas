{ The solutions of the N-queens puzzle, by backtracking over the columns
  with arrays of the rows and diagonals in use. }
var cols, d1, d2: Variant; n, solutions: Integer;

procedure Place(row: Integer);
var c: Integer;
begin
  if row = n then
  begin
    solutions := solutions + 1;
    Exit;
  end;
  for c := 0 to n - 1 do
    if not cols[c] and not d1[row + c] and not d2[row - c + n - 1] then
    begin
      cols[c] := True;
      d1[row + c] := True;
      d2[row - c + n - 1] := True;
      Place(row + 1);
      cols[c] := False;
      d1[row + c] := False;
      d2[row - c + n - 1] := False;
    end;
end;

function Work(size, rounds: Integer): Integer;
var i, round: Integer;
begin
  n := size;
  cols := VarArrayCreate([0, n - 1], 12);
  d1 := VarArrayCreate([0, 2 * n - 2], 12);
  d2 := VarArrayCreate([0, 2 * n - 2], 12);
  solutions := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to 2 * n - 2 do
    begin
      d1[i] := False;
      d2[i] := False;
      if i < n then cols[i] := False;
    end;
    Place(0);
  end;
  Result := solutions;
end;

begin
  WriteLn(IntToStr(Work(8, 4)));
end.
