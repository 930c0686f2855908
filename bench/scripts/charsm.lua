local parts = {}
for i = 1, 400 do
  parts[#parts + 1] = 'alpha' .. i .. ' 42 +x_' .. (i * 7) .. ' (beta) 3.5; '
end
local text = table.concat(parts)
local n = #text
local total = 0
local words, numbers, idents, others
for round = 1, 10 do
  local state = 0
  words, numbers, idents, others = 0, 0, 0, 0
  local value = 0
  for i = 1, n do
    local c = string.sub(text, i, i)
    if state == 0 then
      if (c >= 'a' and c <= 'z') or c == '_' then
        state = 1; words = words + 1
      elseif c >= '0' and c <= '9' then
        state = 2; value = string.byte(c) - 48
      elseif c ~= ' ' then others = others + 1 end
    elseif state == 1 then
      if (c >= 'a' and c <= 'z') or c == '_' or (c >= '0' and c <= '9') then
        idents = idents + 1
      else
        state = 0
        if c ~= ' ' then others = others + 1 end
      end
    elseif state == 2 then
      if c >= '0' and c <= '9' then
        value = value * 10 + string.byte(c) - 48
      else
        state = 0
        numbers = numbers + 1
        total = (total + value) % 1000000
        if c ~= ' ' then others = others + 1 end
      end
    end
  end
  total = (total + words * 3 + idents + others * 7 + numbers) % 1000000
end
print(total .. ' ' .. words .. ' ' .. numbers .. ' ' .. idents .. ' ' .. others)
