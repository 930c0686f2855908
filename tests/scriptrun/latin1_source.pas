{ A script saved in an 8-bit code page (this file is Latin-1, not UTF-8):
  its accented letters read as those letters, each one character, as
  the editor reads the file. }
var s: string;
begin
  s := 'café à la crème';
  WriteLn(Length(s));
  WriteLn(IntToStr(Ord(s[4])) + ' ' + IntToStr(Ord(s[6])) + ' ' + IntToStr(Ord(s[13])));
  WriteLn(Pos('è', s));
end.
