{ The Mandelbrot set in Doubles: each point's iterations, with the loop's
  condition joining a whole-number and a Double comparison. }
function Work(size, rounds: Integer): Integer;
var x, y, it, maxit, inside, total, round: Integer; cr, ci, zr, zi, xx, yy: Double;
begin
  maxit := 50;
  inside := 0;
  total := 0;
  for round := 1 to rounds do
  for y := 0 to size - 1 do
    for x := 0 to size - 1 do
    begin
      cr := 2.0 * x / size - 1.5;
      ci := 2.0 * y / size - 1.0;
      zr := 0.0;
      zi := 0.0;
      xx := 0.0;
      yy := 0.0;
      it := 0;
      while (it < maxit) and (xx + yy <= 4.0) do
      begin
        zi := 2.0 * zr * zi + ci;
        zr := xx - yy + cr;
        xx := zr * zr;
        yy := zi * zi;
        it := it + 1;
      end;
      if it = maxit then inside := inside + 1;
      total := total + it;
    end;
  Result := inside * 100000 + total mod 100000;
end;

begin
  WriteLn(IntToStr(Work(100, 1)));
end.
