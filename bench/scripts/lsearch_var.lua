local names = {}
for i = 0, 49 do names[i] = 'Name' .. string.char(65 + i % 26) .. tostring(i * 37 % 100) end
local hits, misses = 0, 0
for j = 1, 2000 do
  local q = string.lower(names[j * 13 % 50])
  if j % 4 == 0 then q = q .. 'x' end
  local k = -1
  for i = 0, 49 do
    if string.lower(names[i]) == string.lower(q) then
      k = i
      break
    end
  end
  if k >= 0 then hits = hits + k else misses = misses + 1 end
end
print(hits .. ' ' .. misses)
