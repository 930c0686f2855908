{ lcs with two rows of the table swapped, in a routine, with another size:
  the characters compared through local copies of the texts. }
function Lcs(a, b: string): Integer;
var prev, cur, t: Variant; i, j, la, lb: Integer;
begin
  la := Length(a);
  lb := Length(b);
  prev := VarArrayCreate([0, lb], 12);
  cur := VarArrayCreate([0, lb], 12);
  for j := 0 to lb do
    prev[j] := 0;
  for i := 1 to la do
  begin
    cur[0] := 0;
    for j := 1 to lb do
      if a[i] <> b[j] then
      begin
        if prev[j] > cur[j - 1] then cur[j] := prev[j] else cur[j] := cur[j - 1];
      end
      else
        cur[j] := prev[j - 1] + 1;
    t := prev; prev := cur; cur := t;
  end;
  Result := prev[lb];
end;

function Work(n, rounds: Integer): Integer;
var a, b: string; i, round, total, seed: Integer;
begin
  total := 0;
  seed := 9;
  for round := 1 to rounds do
  begin
    a := '';
    b := '';
    for i := 1 to n do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      a := a + Chr(65 + (seed div 256) mod 5);
      seed := (seed * 1103 + 12345) mod 65536;
      b := b + Chr(65 + (seed div 256) mod 5);
    end;
    total := total + Lcs(b, a);
  end;
  Result := total;
end;

begin
  WriteLn(IntToStr(Work(150, 2)));
end.
