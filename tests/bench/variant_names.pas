{ A routine's locals named as globals already are (Fill_i, Total_s), and
  arrays declared with bounds and an element type. }
var Fill_i, Total_s: Integer;
    a: array[0..9] of Integer;
    b: array[4];
    c: array [0 .. 5] of Double;

procedure Fill(n: Integer);
var i: Integer;
begin
  for i := 0 to n do
    a[i] := i * Fill_i;
end;

function Total: Integer;
var s, i: Integer; d: array[0..3] of Integer;
begin
  s := Total_s;
  for i := 0 to 3 do
    d[i] := i;
  for i := 0 to 9 do
    s := s + a[i] + d[i mod 4];
  Result := s;
end;

begin
  Fill_i := 3;
  Total_s := 100;
  b[4] := 1;
  c[5] := 2.5;
  Fill(9);
  WriteLn(IntToStr(Total + b[4]) + ' ' + FloatToStr(c[5]));
end.
