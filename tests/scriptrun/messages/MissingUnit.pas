{$FORM TMissingForm, Missing.dfm}
procedure Button2Click(Sender);
begin
end;

begin
end
