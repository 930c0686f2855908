{ Sudoku puzzles solved by backtracking over the empty cells in order, with
  arrays of Booleans for the digits each row, column and box holds. }
var grid, rows, cols, boxes: Variant; calls: Integer;

function Solve(pos: Integer): Boolean;
var r, c, b, d: Integer;
begin
  calls := calls + 1;
  if pos = 81 then
  begin
    Result := True;
    Exit;
  end;
  if grid[pos] <> 0 then
  begin
    Result := Solve(pos + 1);
    Exit;
  end;
  r := pos div 9;
  c := pos mod 9;
  b := (r div 3) * 3 + c div 3;
  for d := 1 to 9 do
    if not rows[r * 10 + d] and not cols[c * 10 + d] and not boxes[b * 10 + d] then
    begin
      rows[r * 10 + d] := True;
      cols[c * 10 + d] := True;
      boxes[b * 10 + d] := True;
      grid[pos] := d;
      if Solve(pos + 1) then
      begin
        Result := True;
        Exit;
      end;
      grid[pos] := 0;
      rows[r * 10 + d] := False;
      cols[c * 10 + d] := False;
      boxes[b * 10 + d] := False;
    end;
  Result := False;
end;

{ The puzzle's digits (0 for an empty cell) into the arrays, solved; the
  solution's first row as a number. }
function SolvePuzzle(puzzle: string): Integer;
var pos, i, r, c, d: Integer;
begin
  for i := 0 to 89 do
  begin
    rows[i] := False;
    cols[i] := False;
    boxes[i] := False;
  end;
  for pos := 0 to 80 do
  begin
    d := Ord(puzzle[pos + 1]) - 48;
    grid[pos] := d;
    if d <> 0 then
    begin
      r := pos div 9;
      c := pos mod 9;
      rows[r * 10 + d] := True;
      cols[c * 10 + d] := True;
      boxes[((r div 3) * 3 + c div 3) * 10 + d] := True;
    end;
  end;
  Result := 0;
  if Solve(0) then
    for i := 0 to 8 do
      Result := Result * 10 + grid[i];
end;

function Work(rounds: Integer): Integer;
var round, sum: Integer;
begin
  grid := VarArrayCreate([0, 80], 12);
  rows := VarArrayCreate([0, 89], 12);
  cols := VarArrayCreate([0, 89], 12);
  boxes := VarArrayCreate([0, 89], 12);
  calls := 0;
  sum := 0;
  for round := 1 to rounds do
  begin
    sum := (sum + SolvePuzzle('530070000600195000098000060800060003400803001700020006060000280000419005000080079')) mod 1000003;
    sum := (sum + SolvePuzzle('100007090030020008009600500005300900010080002600004000300000010040000007007000300')) mod 1000003;
  end;
  Result := sum + calls;
end;

begin
  WriteLn(IntToStr(Work(4)));
end.
