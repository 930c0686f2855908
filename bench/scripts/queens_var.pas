{ queens on another board size with the rows and diagonals in use as
  counts in declared arrays, tested against zero. }
var cols, d1, d2: array[40];
    n, solutions: Integer;

procedure Place(row: Integer);
var c: Integer;
begin
  if row = n then
    solutions := solutions + 1
  else
    for c := n - 1 downto 0 do
      if (cols[c] = 0) and (d1[row + c] = 0) and (d2[row - c + n] = 0) then
      begin
        cols[c] := 1;
        d1[row + c] := 1;
        d2[row - c + n] := 1;
        Place(row + 1);
        cols[c] := 0;
        d1[row + c] := 0;
        d2[row - c + n] := 0;
      end;
end;

function Work(size, rounds: Integer): Integer;
var i, round: Integer;
begin
  n := size;
  solutions := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to 2 * n do
    begin
      d1[i] := 0;
      d2[i] := 0;
      cols[i] := 0;
    end;
    Place(0);
  end;
  Result := solutions;
end;

begin
  WriteLn(IntToStr(Work(9, 1)));
end.
