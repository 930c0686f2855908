-- textbuild_s3.pas: each block's parts gathered in a table and joined once.
local names = {}
for i = 0, 15 do names[i] = 'n' .. tostring(i * i) end
local function block(first, count)
  local t = {}
  for k = first, first + count - 1 do
    t[#t + 1] = tostring(k) .. ':' .. names[k % 16] .. ';'
  end
  return table.concat(t)
end
local total, s = 0, ''
for i = 0, 39 do
  s = block(i * 5000, 5000)
  total = total + #s
end
print(tostring(total) .. ' ' .. string.sub(s, #s - 9, #s))
