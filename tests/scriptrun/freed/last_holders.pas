{ Arrays of a megabyte each, and texts, stored over their last holders in
  variables and in Variant elements, 1500 times: each is freed when its
  last holder lets go of it. Run under an address-space limit of 1 GB,
  arrays kept would end the run with "Out of memory". }
var h, t, u, s: Variant; i, total: Integer;
begin
  h := VarArrayCreate([0, 3], 12);
  total := 0;
  for i := 1 to 1500 do
  begin
    t := VarArrayCreate([0, 65535], 12);
    t[i mod 65536] := i;
    h[i mod 4] := t;
    u := t;
    t := 0;
    s := h[(i + 2) mod 4];
    if VarIsArray(s) then total := (total + s[(i - 2) mod 65536]) mod 1000000;
    h[(i + 1) mod 4] := 'text';
    s := u;
    u := s[i mod 65536];
  end;
  WriteLn('total ' + IntToStr(total));
end.
