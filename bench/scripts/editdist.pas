var row: array[200];
    a, b: string;
    i, j, la, lb, round, k, diag, up, best, total: Integer;
begin
  total := 0;
  for round := 1 to 10 do
    for k := 1 to 6 do
    begin
      a := '';
      b := '';
      for i := 1 to 60 do
      begin
        a := a + Chr(97 + (i * 7 + k) mod 5);
        b := b + Chr(97 + (i * 11 + round) mod 6);
      end;
      la := Length(a);
      lb := Length(b);
      for j := 0 to lb do
        row[j] := j;
      for i := 1 to la do
      begin
        diag := row[0];
        row[0] := i;
        for j := 1 to lb do
        begin
          up := row[j];
          if a[i] = b[j] then
            best := diag
          else
          begin
            best := diag + 1;
            if up + 1 < best then best := up + 1;
            if row[j - 1] + 1 < best then best := row[j - 1] + 1;
          end;
          row[j] := best;
          diag := up;
        end;
      end;
      total := total + row[lb];
    end;
  WriteLn(IntToStr(total));
end.
