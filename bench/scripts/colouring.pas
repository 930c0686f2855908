{ The proper colourings of a graph of 14 vertices in four colours, counted
  by backtracking: each vertex has up to three neighbours before it (in
  declared arrays; vertex 0 stands for none and keeps colour 0), and a
  colour is tried where none of them has it. }
var colour, nb1, nb2, nb3: array[16] of Integer; nv, k, count: Integer;

procedure Paint(v: Integer);
var c: Integer;
begin
  if v > nv then
  begin
    count := count + 1;
    Exit;
  end;
  for c := 1 to k do
    if (colour[nb1[v]] <> c) and (colour[nb2[v]] <> c) and (colour[nb3[v]] <> c) then
    begin
      colour[v] := c;
      Paint(v + 1);
      colour[v] := 0;
    end;
end;

function Work(rounds: Integer): Integer;
var v, round: Integer;
begin
  nv := 14;
  k := 4;
  for v := 0 to nv do
  begin
    colour[v] := 0;
    nb1[v] := v - 1;
    nb2[v] := 0;
    if v > 3 then nb2[v] := v - 3;
    nb3[v] := 0;
    if v > 5 then nb3[v] := (v * 5) mod (v - 2) + 1;
  end;
  nb1[0] := 0;
  count := 0;
  for round := 1 to rounds do
    Paint(1);
  Result := count;
end;

begin
  WriteLn(IntToStr(Work(2)));
end.
