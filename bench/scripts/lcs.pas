{ The table of the longest common subsequence of two texts, comparing
  their characters, kept whole in one array row after row. }
function Work(n, rounds: Integer): Integer;
var a, b: string; t: Variant; i, j, w, round, total, seed: Integer;
begin
  total := 0;
  seed := 7;
  w := n + 1;
  t := VarArrayCreate([0, w * w - 1], 12);
  for round := 1 to rounds do
  begin
    a := '';
    b := '';
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a := a + Chr(97 + (seed div 256) mod 4);
      seed := (seed * 1103 + 12345) mod 65536;
      b := b + Chr(97 + (seed div 256) mod 4);
    end;
    for j := 0 to n do
      t[j] := 0;
    for i := 1 to n do
    begin
      t[i * w] := 0;
      for j := 1 to n do
        if a[i] = b[j] then
          t[i * w + j] := t[(i - 1) * w + j - 1] + 1
        else if t[(i - 1) * w + j] >= t[i * w + j - 1] then
          t[i * w + j] := t[(i - 1) * w + j]
        else
          t[i * w + j] := t[i * w + j - 1];
    end;
    total := total + t[n * w + n];
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(200, 2)));
end.
