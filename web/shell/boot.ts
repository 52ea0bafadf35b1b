// Entry of the page. The shell's boot sequence grows here.
const root = document.getElementById('app');
if (root) root.textContent = 'Fennwold';
